#pragma once

#include "common/KeyValList.h"

// The edit control's command table: 198 pairs (command, symbol) in the order
// they are tried. No command is a suffix of another, so at most one can match
// the text before a trigger character.
TKeyValList DefaultAutoReplaceItems();
