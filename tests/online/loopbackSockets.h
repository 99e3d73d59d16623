// The socket chores of the tests' small HTTP servers on the loopback interface: a listener on
// a port of the system's choosing, a client taken when one knocks, and one whole HTTP message
// (head and Content-Length body) read from a connection.
#pragma once

#include <string>

// A listening socket on 127.0.0.1; its port goes to `port`. Throws std::runtime_error.
int openLoopbackListener(int& port);
// A connection accepted within `waitMs`, or -1.
int acceptWithin(int listener, int waitMs);
// A connection to 127.0.0.1:port, or -1.
int connectLoopback(int port);
// What arrived until the message was whole, the peer closed or `seconds` passed; `headEnd` is
// where the head ends ("\r\n\r\n"), std::string::npos when it never did.
std::string readHttpMessage(int socket, int seconds, size_t& headEnd);
// Sends all of `text` unless the peer goes away.
void sendAll(int socket, const std::string& text);
