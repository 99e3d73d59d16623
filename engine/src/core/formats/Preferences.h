// The key/value settings store: one tree of text values addressed by dotted keys
// ("engine.res.fullscreen.width"), kept in one file as JSON, XML or INFO. Every operation
// takes the store's own recursive mutex, so a store may be used from any thread.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// What applying the engine defaults asks of the display and sound layers: the platform's
// own functions unless another host is set (tests stand in a display of their own).
// A switch left null is not applied.
struct EngineSettingsHost {
    const char* (*getDriverName)();
    int (*getDesktopWidth)();
    int (*getDesktopHeight)();
    int (*getNumDisplayModes)();
    void (*getDisplayMode)(int index, int* width, int* height, int* bitsPerPixel);
    void (*setFullscreen)(bool on);
    void (*setDesktopRes)(bool on);
    void (*setWaveFlag)(bool on);
    void (*setMusicFlag)(bool on);
};

class Preferences {
public:
    enum Format : int32_t { FORMAT_JSON = 0, FORMAT_XML = 1, FORMAT_INFO = 2 };

    Preferences();
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // A store on the file, loaded at once; a file that cannot be loaded is written afresh.
    static std::unique_ptr<Preferences> Create(const char* path, int resetOnError, int scrambleSeed);

    // The host used by every store with reset-on-error. Null restores the platform's.
    static void SetEngineSettingsHost(const EngineSettingsHost* host);

    void SetFilename(const char* path);
    void SetResetOnError(int flag);
    void SetFormat(int format);
    void SetScrambleSeed(int seed);
    // XML files only: text values are read with white space trimmed from both ends and each
    // run inside collapsed to one space.
    void SetTrimWhitespace(bool on);

    bool Load();
    bool Save();
    // After a failed Load: a file that is there but could not be read or parsed is moved to
    // its name with ".bak" appended, so that a save that follows does not destroy it.
    void SetAsideUnreadableFile();

    bool Exists(const char* key);
    // -1 when missing or not an integer.
    int32_t GetInt(const char* key);
    // False when missing or not an integer.
    bool GetBool(const char* key);
    std::string GetString(const char* key);
    // Kept in the calling thread's map until that thread asks for the same key again.
    const char* GetCString(const char* key);

    void SetInt(const char* key, int32_t value, bool save);
    void SetBool(const char* key, bool value, bool save);
    void SetString(const char* key, const char* value, bool save);

private:
    bool ReadFile();
    void ResetLoad();
    void ApplyEngineDefaults();
    bool Put(const char* key, const std::string& value);
    int32_t ReadInt(const char* key, int32_t missing);

    std::string filePath;
    std::unique_ptr<boost::property_tree::ptree> tree;
    std::recursive_mutex lock;
    int32_t resetOnError = 1;
    int32_t format = FORMAT_JSON;
    int32_t scrambleSeed = 0;
    bool trimWhitespace = false;
};
