/*
 * Checks that the message and confirmation boxes are shown by calling a function of the same name
 * in the interface, with their texts and flags as keyword arguments. A recording interface stands
 * in for the real one and turns each call into one line of text, which the test compares whole, so
 * the order of the arguments counts as well.
 */
#include "common/commonDialogs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An interface that has the functions named in `present` and records each call as
// "name(key=value,...)", nil for a null text.
struct RecordingInterface {
    // Searched as plain text, so several names can stand in it with spaces between them.
    static inline std::string present;
    static inline std::string calls;
    static bool isGlobalFunction(const char* name) { return present.find(name) != std::string::npos; }
    // A flag argument is written as true or false whatever its text holds. Returning true lets the
    // box report success.
    static bool callWithKeywords(const char* name, const CommonKeywordArgument* arguments, int count)
    {
        calls += std::string(name) + "(";
        for (int i = 0; i < count; ++i) {
            const CommonKeywordArgument& a = arguments[i];
            calls += std::string(i ? "," : "") + a.key + "=" +
                     (a.isFlag ? (a.flag ? "true" : "false") : a.text ? a.text : "nil");
        }
        calls += ")";
        return true;
    }
};

const CommonDialogLinks kLinks = {RecordingInterface::isGlobalFunction, RecordingInterface::callWithKeywords};

} // namespace

TEST(CommonDialogs, BoxesCallTheInterfaceFunctionsWithKeywordArguments)
{
    EXPECT_FALSE(showCommonZoomMessageBox("t", "m", true, "OK", nullptr, nullptr)) << "no interface";
    setCommonDialogLinks(&kLinks);
    RecordingInterface::present = "";
    EXPECT_FALSE(showCommonZoomMessageBox("t", "m", true, "OK", nullptr, nullptr)) << "no function";
    EXPECT_FALSE(showCommonZoomConfirmationBox("t", "m", true, "Y", "y", "N", "n", "c"));
    EXPECT_EQ(RecordingInterface::calls, "");

    RecordingInterface::present = "showCommonZoomMessageBox showCommonZoomConfirmationBox";
    // A null title or message is refused before the interface is called. The records are not
    // cleared afterwards, so the exact comparison below also proves that these two lines recorded
    // nothing.
    EXPECT_FALSE(showCommonZoomMessageBox(nullptr, "m", true, "OK", nullptr, nullptr));
    EXPECT_FALSE(showCommonZoomConfirmationBox("t", nullptr, true, "Y", "y", "N", "n", "c"));
    // The %s must pass through as ordinary text, and the null button text and alarm are handed on
    // as nil.
    EXPECT_TRUE(showCommonZoomMessageBox("Title", "%s", false, nullptr, "ALARM_OK", nullptr));
    EXPECT_EQ(RecordingInterface::calls, "showCommonZoomMessageBox(titleText=Title,messageText=%s,blockingFlag=false,"
                                         "okText=nil,okAlarm=ALARM_OK,cancelAlarm=nil)");
    RecordingInterface::calls.clear();
    EXPECT_TRUE(showCommonZoomConfirmationBox("T", "M", true, "Yes", "YA", "No", nullptr, "CA"));
    EXPECT_EQ(RecordingInterface::calls, "showCommonZoomConfirmationBox(titleText=T,messageText=M,blockingFlag=true,"
                                         "yesText=Yes,yesAlarm=YA,noText=No,noAlarm=nil,cancelAlarm=CA)");
    // The links are shared by the whole process, so they are taken away again for later tests.
    setCommonDialogLinks(nullptr);
}
