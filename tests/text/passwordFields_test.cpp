// Input that leaves the machine is held back while a password field has the keyboard: either
// kind of field says so for as long as it is focused in password display, and no longer.
#include "text/layout/EzTextEdit.h"
#include "text/views/TextEntryField.h"
#include "text/layout/passwordFields.h"

#include <gtest/gtest.h>
#include <memory>

TEST(PasswordFields, AFocusedPasswordFieldOfEitherKindCounts)
{
    EXPECT_FALSE(isPasswordFieldFocused());
    {
        TextEntryField field;
        field.SetPassword(true);
        EXPECT_FALSE(isPasswordFieldFocused()) << "not focused";
        field.SetFocus(true);
        EXPECT_TRUE(isPasswordFieldFocused());
        field.SetPassword(false);
        EXPECT_FALSE(isPasswordFieldFocused()) << "plain text display";
        field.SetPassword(true);
        field.Free();
        EXPECT_FALSE(isPasswordFieldFocused()) << "freed";
        field.SetPassword(true);
        field.SetFocus(true);
        EXPECT_TRUE(isPasswordFieldFocused());
    }
    EXPECT_FALSE(isPasswordFieldFocused()) << "a field that is gone holds nothing back";

    auto edit = std::make_unique<EzTextEdit>();
    edit->echoMode = EzTextEdit::password;
    EXPECT_FALSE(isPasswordFieldFocused());
    edit->SetFocus(true);
    EXPECT_TRUE(isPasswordFieldFocused());
    edit->echoMode = EzTextEdit::normal;
    EXPECT_FALSE(isPasswordFieldFocused());
    edit->echoMode = EzTextEdit::password;
    edit.reset();
    EXPECT_FALSE(isPasswordFieldFocused());
}
