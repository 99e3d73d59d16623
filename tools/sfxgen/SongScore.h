// A music loop described as text: its tempo and length, its instruments, and one pattern of
// steps per voice.
//
//   tempo 112        # beats a minute
//   steps 4          # steps a beat
//   length 64        # steps in the loop
//   instrument bass triangle attack 0.005 decay 2 release 0.05 level 0.3
//   pattern bass C2 - - . G1 - . . | A1 - - . F1 - . .
//
// An instrument line gives a name, a wave and layer settings (as in sound recipes). A pattern
// line plays one voice of an instrument, repeated to fill the loop: a note name (C4, F#3, Bb2)
// starts a note, "x" strikes the instrument at its own pitch (drums), "-" holds the note
// before, "." is silence and "|" only marks a bar. What rings on past the end of the loop
// sounds again at its start, so the loop joins without a seam.
#pragma once

#include "SoundLayer.h"
#include "SoundFormat.h"

#include <string>
#include <vector>

class SongScore {
public:
    bool Parse(const std::string& text, std::string& error);
    std::vector<float> Render() const;
    const SoundFormat& Format() const { return format; }
    double LoopSeconds() const;

private:
    struct Instrument {
        std::string name;
        SoundLayer sound;
    };
    struct Pattern {
        size_t instrument = 0;
        std::vector<std::string> steps;
    };
    bool addPattern(const std::vector<std::string>& words, std::string& error);

    SoundFormat format;
    double tempo = 120;
    int stepsPerBeat = 4;
    int length = 0;
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
};

// The frequency of a note name such as "A4" (440 Hz), "C#3" or "Bb2"; 0 for anything else.
double noteFrequency(const std::string& name);
