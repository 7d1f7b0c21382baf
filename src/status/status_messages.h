#ifndef SARVANE_STATUS_MESSAGES_H
#define SARVANE_STATUS_MESSAGES_H

// The messages that a status code stands for, indexed by code. The library
// never formats them; a tool that reports a status does.
constexpr int statusMessageCount = 21;
extern const char* const statusMessages[statusMessageCount];

#endif
