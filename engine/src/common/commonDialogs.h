// The message box and the yes/no box. The engine draws neither: two global functions of the
// scripted interface's Lua state, which the layout files provide, show them. The interface
// installs the two operations below through which the boxes reach those functions; until then,
// and while a function is missing, a box answers false and shows nothing.
#pragma once

// One keyword argument of a call: a text (null passes nil) or a flag.
struct CommonKeywordArgument {
    const char* key;
    bool isFlag;
    const char* text;
    bool flag;
};

struct CommonDialogLinks {
    bool (*isGlobalFunction)(const char* name);
    // Calls the function with the keyword arguments in order; the boolean it yields.
    bool (*callWithKeywords)(const char* name, const CommonKeywordArgument* arguments, int count);
};

// Installed by the scripted interface (null removes them).
void setCommonDialogLinks(const CommonDialogLinks* links);

bool showCommonZoomMessageBox(const char* title, const char* message, bool blocking, const char* okText,
                              const char* okAlarm, const char* cancelAlarm);
bool showCommonZoomConfirmationBox(const char* title, const char* message, bool blocking, const char* yesText,
                                   const char* yesAlarm, const char* noText, const char* noAlarm,
                                   const char* cancelAlarm);
