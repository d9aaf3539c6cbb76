/*
 * Gathers what the thread's error info says about a failed call and throws it as one
 * EOleException. The description wins if trimming leaves any of it; otherwise the message is
 * worded from the code alone.
 */
#include "platform/com/ole_check.h"

#include "platform/com/error_info.h"
#include "platform/com/exceptions.h"
#include "platform/com/messages.h"
#include "platform/com/utf8.h"

namespace com {
namespace {

std::string Read(IErrorInfo* info, HRESULT (IErrorInfo::*getter)(BSTR*)) {
    Bstr text;
    // A getter that fails yields an empty text, so the other fields are still reported.
    if (FAILED((info->*getter)(text.put()))) return {};
    return ToUtf8(text.view());
}

}  // namespace

void ThrowOleException(HRESULT hr, const char* origin) {
    std::string source, description, helpFile;
    ULONG helpContext = 0;
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        source = Read(info.get(), &IErrorInfo::GetSource);
        description = Read(info.get(), &IErrorInfo::GetDescription);
        helpFile = Read(info.get(), &IErrorInfo::GetHelpFile);
        info->GetHelpContext(&helpContext);
    }
    std::string message = TrimMessage(description);
    if (message.empty()) message = SysErrorMessageOrOleError(hr);
    // A null origin becomes "", since a std::string cannot be built from a null pointer.
    throw EOleException(std::move(message), hr, std::move(source), std::move(helpFile),
                        static_cast<int>(helpContext), origin ? origin : "");
}

}  // namespace com
