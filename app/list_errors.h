#pragma once
// The failure of a list that cannot take one more line.
#include "platform/com/exceptions.h"

class EOutOfResources : public com::Exception {
  public:
    using Exception::Exception;
};

// The message when the result list refuses a line.
inline constexpr const char* kInsertLineError = "Impossible d'insérer une ligne";
