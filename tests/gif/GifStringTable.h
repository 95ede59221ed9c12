#pragma once

// The LZW string table as the algorithm states it, kept as the reference that
// the encoder's own table (TLZWCodeTable) is checked against.

#include <array>
#include <cstdint>

// The string table: open addressing over a prime number of slots, each slot
// holding key × 4096 + code in one word, key = prefix × 256 + pixel.
class THashTable {
public:
    static constexpr int kSlots = 8009;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    THashTable() { Wipe(); }
    void Wipe() { m_slots.fill(kEmpty); }
    void Store(std::uint32_t key, int code)
    {
        int slot = HashSlot(key);
        while ((m_slots[static_cast<std::size_t>(slot)] >> 12) != 0xFFFFF)
            slot = NextProbe(slot);
        m_slots[static_cast<std::size_t>(slot)] = (key << 12) | (static_cast<std::uint32_t>(code) & 0xFFF);
    }
    // The code stored for key, or 0xFFFF.
    int Find(std::uint32_t key) const
    {
        int slot = HashSlot(key);
        for (;;) {
            const std::uint32_t entry = m_slots[static_cast<std::size_t>(slot)];
            const std::uint32_t entryKey = entry >> 12;
            if (entryKey == 0xFFFFF)
                return 0xFFFF;
            if (entryKey == key)
                return static_cast<int>(entry & 0xFFF);
            slot = NextProbe(slot);
        }
    }
    static int HashSlot(std::uint32_t key) { return static_cast<int>((key ^ (key >> 4)) % kSlots); }
    // 2 × slot mod 8009 (2 has order 4004 modulo 8009, so a probe sequence
    // visits half the slots); slot 0 would stay put, so it probes 8008 next.
    static int NextProbe(int slot)
    {
        if (slot == 0)
            return kSlots - 1;
        int next = slot - (kSlots - slot);
        if (next < 0)
            next += kSlots;
        return next;
    }

private:
    std::array<std::uint32_t, kSlots> m_slots{};
};
