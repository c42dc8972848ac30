// Writes the alarm sounds the program ships, as 16-bit mono PCM WAV files, into the folder given:
//   tesma_wavegen OUT_FOLDER
// They are made here from a few tones, so the program carries no sound files of anyone else.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;

struct Tone {
  double frequency;  // 0: silence
  double seconds;
  double decay;  // per second; 0 keeps the level
};

void Put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xffff));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::vector<std::int16_t> Render(const std::vector<Tone>& tones) {
  std::vector<std::int16_t> samples;
  for (const Tone& t : tones) {
    const int n = static_cast<int>(t.seconds * kRate);
    for (int i = 0; i < n; ++i) {
      const double s = static_cast<double>(i) / kRate;
      double v = 0;
      if (t.frequency > 0) {
        // A short fade at both ends keeps each tone from clicking.
        const double edge = std::min({1.0, s / 0.005, (t.seconds - s) / 0.005});
        const double level = 0.5 * edge * std::exp(-t.decay * s);
        v = level *
            (std::sin(2 * std::numbers::pi * t.frequency * s) + 0.3 * std::sin(4 * std::numbers::pi * t.frequency * s));
      }
      samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000)));
    }
  }
  return samples;
}

bool WriteWave(const std::filesystem::path& file, const std::vector<std::int16_t>& samples) {
  std::string out = "RIFF";
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kRate);
  Put32(out, kRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
  const std::filesystem::path temp = file.string() + ".part";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f.write(out.data(), static_cast<std::streamsize>(out.size()))) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  struct Sound {
    const char* name;
    std::vector<Tone> tones;
  };
  const std::vector<Sound> sounds = {
      // Two falling tones, as a door chime.
      {"チャイム.wav", {{659.3, 0.6, 3.0}, {523.3, 1.0, 2.5}}},
      // Three short beeps, twice.
      {"ピピピ.wav",
       {{2000, 0.1, 0},
        {0, 0.08, 0},
        {2000, 0.1, 0},
        {0, 0.08, 0},
        {2000, 0.1, 0},
        {0, 0.4, 0},
        {2000, 0.1, 0},
        {0, 0.08, 0},
        {2000, 0.1, 0},
        {0, 0.08, 0},
        {2000, 0.1, 0}}},
      // A rising run of four notes.
      {"ベル.wav", {{523.3, 0.2, 4.0}, {659.3, 0.2, 4.0}, {784.0, 0.2, 4.0}, {1046.5, 0.8, 3.0}}},
  };
  for (const Sound& s : sounds) {
    if (!WriteWave(folder / s.name, Render(s.tones))) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], (folder / s.name).c_str());
      return 1;
    }
  }
  return 0;
}
