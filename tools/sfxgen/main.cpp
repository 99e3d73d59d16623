// Synthesises the game's sound effects and music loops, and the sound fixtures of the tests,
// as WAVE or Ogg Vorbis files.
//
//   sfxgen OUTPUT.wav|OUTPUT.ogg --recipe FILE.sfx    a sound effect (see SoundRecipe.h)
//   sfxgen OUTPUT.wav|OUTPUT.ogg --song FILE.song     a seamless music loop (see SongScore.h)
//   sfxgen OUTPUT.wav|OUTPUT.ogg [name=value ...]     one sine tone, for test fixtures:
//
//   rate=44100      frames a second          channels=1   one or more, all alike
//   seconds=0.5     length                   level=0.5    peak amplitude, 0..1
//   tone=440        Hz; a list (600,400) plays its tones one after another
//   decay=0         amplitude falls by exp(-decay x seconds)
//   bits=16         WAVE only: 8, 16, 24 or 32 (integer), or 0 for 32-bit float
//   quality=0.6     Ogg only: the encoder's quality, -0.1..1
#include "SongScore.h"
#include "SoundRecipe.h"
#include "soundFiles.h"
#include "textFiles.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage(const std::string& why)
{
    std::fprintf(stderr,
                 "sfxgen: %s\nusage: sfxgen OUTPUT.wav|OUTPUT.ogg --recipe FILE | --song FILE | [name=value ...]\n",
                 why.c_str());
    return 2;
}

// The name=value form is a recipe of one sine layer.
std::string toneRecipe(int argc, char** argv)
{
    std::string top, layer = "layer sine";
    for (int i = 2; i < argc; ++i) {
        std::string word = argv[i];
        const size_t eq = word.find('=');
        if (eq == std::string::npos)
            return "bad";
        const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        const bool layerKey = key == "tone" || key == "level" || key == "decay";
        (layerKey ? layer : top) += (layerKey ? " " : "") + key + " " + value + (layerKey ? "" : "\n");
    }
    return top + layer + "\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage("no output file");
    const std::string out = argv[1];
    const bool file = argc == 4 && (std::strcmp(argv[2], "--recipe") == 0 || std::strcmp(argv[2], "--song") == 0);
    std::string text;
    if (file && !readSourceText(argv[3], text))
        return usage(std::string("cannot read ") + argv[3]);
    if (!file)
        text = toneRecipe(argc, argv);

    std::string error;
    SoundFormat format;
    std::vector<float> signal;
    if (file && std::strcmp(argv[2], "--song") == 0) {
        SongScore song;
        if (!song.Parse(text, error))
            return usage(std::string(argv[3]) + ", " + error);
        format = song.Format();
        signal = song.Render();
    } else {
        SoundRecipe recipe;
        if (!recipe.Parse(text, error))
            return usage((file ? std::string(argv[3]) + ", " : std::string()) + error);
        format = recipe.Format();
        signal = recipe.Render();
    }
    if (!writeSoundFile(out, format, signal)) {
        std::fprintf(stderr, "sfxgen: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
