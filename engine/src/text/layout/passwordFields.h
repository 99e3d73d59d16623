// The password fields that exist, so that input which leaves the machine (remote input
// forwarding) can be held back while one of them has the keyboard. Each kind of field keeps
// itself on the list from construction to destruction with a test of its own state.
#pragma once

// True while a field on the list has the focus in password display.
bool isPasswordFieldFocused();

void addPasswordField(const void* field, bool (*focusedPassword)(const void* field));
void removePasswordField(const void* field);
