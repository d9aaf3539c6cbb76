/*
 * Turns an HRESULT into French text for display. SysErrorMessageOrOleError joins the steps: table
 * lookup, trimming, then the hexadecimal form if nothing is left. No state is kept.
 */
#include "platform/com/messages.h"

#include <cstdio>

namespace com {

std::string SystemMessageText(HRESULT hr) {
    switch (hr) {
        case E_NOTIMPL:
            return "Non implémenté.";
        case E_NOINTERFACE:
            return "Interface non prise en charge.";
        case E_POINTER:
            return "Pointeur non valide.";
        case E_FAIL:
            return "Erreur non spécifiée.";
        case E_UNEXPECTED:
            return "Erreur inattendue.";
        case E_OUTOFMEMORY:
            return "Mémoire insuffisante pour terminer cette opération.";
        case E_INVALIDARG:
            return "Paramètre incorrect.";
        case CLASS_E_NOAGGREGATION:
            return "Cette classe ne peut pas être agrégée.";
        case REGDB_E_CLASSNOTREG:
            return "Classe non enregistrée.";
        case CO_E_NOTINITIALIZED:
            return "CoInitialize n'a pas été appelé.";
        default:
            return {};
    }
}

std::string OleErrorText(HRESULT hr) {
    char buffer[32];
    // Needs 20 bytes: 11 of prefix, 8 digits and the NUL.
    std::snprintf(buffer, sizeof buffer, "Erreur OLE %.8X", static_cast<unsigned>(hr));
    return buffer;
}

std::string TrimMessage(std::string_view message) {
    std::size_t length = message.size();
    while (length > 0) {
        // Read as unsigned so that the UTF-8 bytes of accented letters, 0x80 and above, count as
        // text: "Non implémenté." loses its full stop and keeps the final é.
        const auto last = static_cast<unsigned char>(message[length - 1]);
        if (last > ' ' && last != '.') break;
        --length;
    }
    return std::string(message.substr(0, length));
}

std::string SysErrorMessageOrOleError(HRESULT hr) {
    std::string text = TrimMessage(SystemMessageText(hr));
    // Tested after trimming, so a text of only blanks and full stops also gets the fallback.
    return text.empty() ? OleErrorText(hr) : text;
}

}  // namespace com
