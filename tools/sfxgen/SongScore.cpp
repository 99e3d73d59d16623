/*
 * Turns a text score into one loop of sound samples. Parse reads the statements line by line into
 * settings, instruments and patterns, and Render then places every note of every pattern on a
 * shared signal. Patterns refer to instruments by index, so an instrument must be declared before
 * its patterns. Times are worked out only in Render, so tempo, steps and length may stand anywhere
 * in the text. Render relies on a successful Parse, which guarantees patterns with steps and a
 * length of at least 1.
 */
#include "SongScore.h"

#include "recipeLines.h"

#include <cmath>
#include <cstdlib>

double noteFrequency(const std::string& name)
{
    // Semitones count up from C, where an octave starts, although the table is indexed from A.
    static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        return 0;
    int semitone = kSemitones[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#' || name[at] == 'b') {
        semitone += name[at] == '#' ? 1 : -1;
        ++at;
    }
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '9')
        return 0;
    // A4 gives 12 * 5 + 9 = 69, hence 440 Hz; Bb2 gives 12 * 3 + 10 = 46, about 116.5 Hz.
    const int midi = 12 * (name[at] - '0' + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

bool SongScore::addPattern(const std::vector<std::string>& words, std::string& error)
{
    Pattern pattern;
    // With duplicate names the first instrument wins. The caller has already checked that there
    // are at least three words.
    for (pattern.instrument = 0; pattern.instrument < instruments.size(); ++pattern.instrument)
        if (instruments[pattern.instrument].name == words[1])
            break;
    if (pattern.instrument == instruments.size()) {
        error = "no instrument \"" + words[1] + "\" before this pattern";
        return false;
    }
    for (size_t i = 2; i < words.size(); ++i) {
        const std::string& step = words[i];
        // Bars are dropped here, so they take no time and a pattern of bars alone counts as empty.
        if (step == "|")
            continue;
        if (step != "." && step != "-" && step != "x" && noteFrequency(step) == 0) {
            error = "bad step \"" + step + "\"";
            return false;
        }
        pattern.steps.push_back(step);
    }
    if (pattern.steps.empty()) {
        error = "the pattern has no steps";
        return false;
    }
    patterns.push_back(std::move(pattern));
    return true;
}

bool SongScore::Parse(const std::string& text, std::string& error)
{
    for (const RecipeLine& line : splitRecipeLines(text)) {
        const std::vector<std::string>& w = line.words;
        std::string why;
        double number = 0;
        if (w[0] == "instrument") {
            Instrument instrument;
            if (w.size() < 3 || !parseSoundWave(w[2], instrument.sound.wave)) {
                why = "an instrument needs a name and a wave";
            } else {
                instrument.name = w[1];
                if (parseLayerSettings(w, 3, instrument.sound, why))
                    instruments.push_back(instrument);
            }
        } else if (w[0] == "pattern") {
            if (w.size() < 3)
                why = "a pattern needs an instrument and steps";
            else
                addPattern(w, why);
        } else if (w.size() != 2) {
            why = "\"" + w[0] + "\" takes one value";
        } else if (w[0] == "tempo" || w[0] == "steps" || w[0] == "length") {
            // Tempo keeps its fraction, while steps and length are cut to whole numbers: 4.7
            // becomes 4.
            if (!parseRecipeNumber(w[1], number) || number < 1 || number > 10000)
                why = "bad value \"" + w[1] + "\" for \"" + w[0] + "\"";
            else if (w[0] == "tempo")
                tempo = number;
            else if (w[0] == "steps")
                stepsPerBeat = int(number);
            else
                length = int(number);
        } else if (!readSoundFormatSetting(w[0], w[1], format, why)) {
            why = "unknown statement \"" + w[0] + "\"";
        }
        if (!why.empty()) {
            error = "line " + std::to_string(line.number) + ": " + why;
            return false;
        }
    }
    // Accepted lengths start at 1, so 0 means that none was given.
    if (length == 0) {
        error = "the song has no length";
        return false;
    }
    return true;
}

double SongScore::LoopSeconds() const
{
    // 64 steps at tempo 120 with 4 steps a beat last 64 * 60 / 480 = 8 seconds.
    return length * 60.0 / (tempo * stepsPerBeat);
}

std::vector<float> SongScore::Render() const
{
    const double stepSeconds = 60.0 / (tempo * stepsPerBeat);
    std::vector<float> signal(size_t(std::llround(LoopSeconds() * format.rate)));
    for (const Pattern& pattern : patterns) {
        const SoundLayer& sound = instruments[pattern.instrument].sound;
        const size_t n = pattern.steps.size();
        for (int step = 0; step < length; ++step) {
            const std::string& token = pattern.steps[size_t(step) % n];
            // A hold reached here follows no note, since the holds after a note are counted into
            // its length below.
            if (token == "." || token == "-")
                continue;
            int held = 1;
            // Holds are followed across the pattern's repeat but stop at the loop's end. "C2 - -
            // ." gives 3 steps, or 0.375 seconds at 0.125 a step.
            while (step + held < length && pattern.steps[size_t(step + held) % n] == "-")
                ++held;
            SoundLayer note = sound;
            note.start = step * stepSeconds;
            note.length = held * stepSeconds;
            // The seed varies with the step, yet the same score always gets the same seeds.
            note.seed = sound.seed + uint32_t(step);
            if (token != "x") {
                note.tones = {noteFrequency(token)};
                note.glide = false;
            }
            renderLayer(note, format.rate, true, signal);
        }
    }
    // The peak is limited once, after all voices are in the signal.
    limitPeak(signal, format.peak);
    return signal;
}
