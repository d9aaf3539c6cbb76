// A failure's message as the window's error box shows it: the exception's message, with a full
// stop added when its last character's code is greater than that of ".".
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace vantello::tools {

std::string AsShown(std::string_view message);

// The message of the exception being handled (call inside a catch block): the platform's
// Message() for its own exceptions, what() for the others.
std::string MessageOf(const std::exception& error);

}  // namespace vantello::tools
