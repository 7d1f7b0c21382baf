#ifndef SARVANE_STATUS_TEXT_H
#define SARVANE_STATUS_TEXT_H

#include <string>

#include "error_status.h"

// The message of a status record: its code's entry of the message table with
// the captured arguments put in, read by the same conversion letters that
// the record captured them by.
std::string formatStatusMessage(const ErrorStatus& status);

#endif
