// Sound files made by the project: WAVE writers (PCM and IMA ADPCM, our own encoder)
// and an Ogg Vorbis writer (libvorbisenc), with the test signals and the demo's
// music, click and voice built on them. Shared by the demo's asset tool and the tests.
#pragma once
#include <cstdint>
#include <vector>

// Integer samples, interleaved, on the scale of bits (8-bit: 0-255 centred on 128).
std::vector<uint8_t> pcmWave(uint16_t channels, uint16_t bits, uint32_t rate, const std::vector<int32_t>& samples);
// 16-bit mono or stereo samples as IMA ADPCM (tag 0x11) in blocks of blockAlign bytes.
std::vector<uint8_t> imaAdpcmWave(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples,
                                  uint16_t blockAlign = 512);
// Float samples (-1...1), interleaved, as Ogg Vorbis at a quality of 0.0-1.0. Empty on failure.
std::vector<uint8_t> oggVorbis(uint16_t channels, uint32_t rate, const std::vector<float>& samples, float quality = 0.5f);

// A sine of frequency hz: count frames, every channel the same, amplitude of full scale 1.0.
std::vector<double> sineWave(double hz, uint32_t rate, uint32_t frames, double amplitude);
// Samples on a scale: 16-bit rounded, or 8-bit offset by 128.
std::vector<int32_t> toPcm(const std::vector<double>& wave, uint16_t channels, uint16_t bits);

// The demo's sounds.
std::vector<uint8_t> demoThemeOgg();     // a looped tune, 8 s, 44.1 kHz stereo
std::vector<uint8_t> demoClickWave();    // a short click, 22.05 kHz mono 16-bit PCM
std::vector<uint8_t> demoClickAdpcm();   // the same click as IMA ADPCM
std::vector<uint8_t> demoVoiceOgg();     // a formant-synthesised voice line, 22.05 kHz mono
