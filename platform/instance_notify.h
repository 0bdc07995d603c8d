// Asking a running instance to come to the front. The first instance listens on a
// local datagram socket named after its instance name; a second instance that finds
// the instance lock held sends it one byte and ends. The window layer raises the
// window when the main loop sees the request.
#pragma once
#include <string>

struct ActivationListener {
    int fd = -1;
};

// Starts listening for the instance name. 0, or -1 (the engine then runs without it).
int activationListen(const std::string& instanceName, ActivationListener& listener);
// True when at least one request arrived since the last call (all are taken).
bool activationPoll(ActivationListener& listener);
void activationClose(ActivationListener& listener);
// Sends a request to the instance of that name. 0 when delivered, -1 when nobody listens.
int activationSend(const std::string& instanceName);
