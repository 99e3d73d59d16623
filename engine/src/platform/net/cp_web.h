// Web pages open in the desktop's browser through xdg-open. This desktop has no browser view
// inside the game, so the in-app form opens the system browser as well and returns at once.
#pragma once

// Opens the http or https address (escaped first, as HTTP requests are). With inApp clear:
// true when the browser took it; otherwise the alert "Restrictions Detected" ("Unable to
// launch Web Page") is shown without waiting and the answer is false. With inApp set the
// answer is false, as when the page inside the game has been closed. Any other kind of
// address (file:, javascript:, a bare path) is refused the same way and never reaches a
// program.
bool cp_openWebPage(const char* url, bool inApp);
