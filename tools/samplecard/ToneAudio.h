// The sample recordings' sound: G.711 mu-law at 8000 samples per second, in
// blocks of 800 bytes (100 ms), a tone that alternates between two pitches
// every second so that a listener hears playback move.
#pragma once

#include <cstdint>

namespace tl::samplecard {

inline constexpr int kAudioRate = 8000;
inline constexpr int kAudioBlockBytes = 800;

std::uint8_t LinearToMulaw(std::int16_t sample);
// Fills 800 bytes with the block that starts at sample number firstSample
// (counted from the card start).
void MakeToneBlock(std::int64_t firstSample, std::uint8_t* out);

}  // namespace tl::samplecard
