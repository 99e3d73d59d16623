// Ogg Vorbis to WAVE, for the OpenAL engine, which plays only PCM: the integer Vorbis decoder
// turns an Ogg file into a 16-bit WAVE file (the header of makeWavHeader, then the samples,
// channels interleaved).
#pragma once

// The WAVE file appears only when the whole stream decoded: its sizes come from the samples
// decoded, and it is written under a temporary name and renamed. On any failure the reason is
// logged, nothing is left behind and the answer is false.
bool convertOggToWav(const char* oggPath, const char* wavPath);
