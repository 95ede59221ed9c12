#pragma once

// Where a finished recording can go: the GIF of the recording, a video (MP4
// with H.264, WebM with VP9) or a folder of PNG files, one per frame. The save
// dialog offers one filter per output; the name's extension picks the output
// when it names one, else the chosen filter does.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "recording/RecordingSettings.h"

class TGIFRecording;
class TRenderedFrames;

// The save dialog's filters, the GIF first.
QStringList RecordingSaveFilters();
// The extension a name typed without one gets for this output (none for
// PNG frames, whose name is a folder's).
QString RecordingDefaultSuffix(TRecordingOutput output);
// By the name's extension (.gif, .mp4, .webm, any case), else by the filter.
TRecordingOutput RecordingOutputFor(const QString& fileName, const QString& filter);
// By the name alone, as a name typed without a dialog picks it: .gif, .mp4 or
// .webm (any case), or a name ending in "/" for a new folder of PNG frames;
// nothing for any other name.
std::optional<TRecordingOutput> RecordingOutputByName(const QString& fileName);
// The file or folder a name typed for --record writes: the name without the
// "/" that ends a folder's name.
QString RecordingTargetName(const QString& fileName);
// The accepted names, for a message: ".gif, .mp4, .webm or a folder name ending in \"/\"".
QString RecordingOutputNames();

// Told the number of frames done so far while a save runs, on the thread
// that does the work (for the GIF, one of the encoder's workers).
using TSaveProgress = std::function<void(int framesDone)>;

// Writes the finished recording as `output`, made from its rendered frames
// now. Raises EInOutError naming the target and the reason; nothing new is
// left behind then and the recording keeps its frames. May run on a thread
// other than the one that recorded.
void SaveRecording(TGIFRecording& recording, const QString& fileName, TRecordingOutput output,
                   const TSaveProgress& progress = {});

// Raises EInOutError naming the folder when a new folder of PNG frames
// cannot be made there: it exists already, or its parent is not a folder.
void CheckNewFramesFolder(const QString& folderName);

// The pictures as frame0001.png, frame0002.png … (more digits from 10000
// frames on) in a new folder `folderName`, which must not exist yet. The files
// are written into a hidden folder beside it that is renamed when complete.
void SavePngFrames(const TRenderedFrames& frames, const QString& folderName, const TSaveProgress& progress = {});

// The pictures as a video at 100 / delay frames per second.
void SaveVideo(const TRenderedFrames& frames, int delay, const QString& fileName, TRecordingOutput output,
               const TSaveProgress& progress = {});
