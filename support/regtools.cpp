#include "support/regtools.h"

#include <array>
#include <exception>

#include "support/common.h"

namespace RegTools {
namespace {

const QString kWindowState = QStringLiteral("WindowState");
const QString kWindowTop = QStringLiteral("WindowTop");
const QString kWindowLeft = QStringLiteral("WindowLeft");
const QString kWindowWidth = QStringLiteral("WindowWidth");
const QString kWindowHeight = QStringLiteral("WindowHeight");

// Indexed by TForm::TWindowState; also the lookup list of the restore, in this order.
const std::array<QString, 3> kStateTexts = {QStringLiteral("Normal"), QStringLiteral("Minimized"),
                                            QStringLiteral("Maximized")};

std::u16string_view Utf16(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Sets one bound from its stored text when that text is an integer text; else leaves it.
template <typename Setter>
void RestoreBound(TForm& form, HKEY root, const QString& key, const QString& name, Setter set) {
    const QString text = RegReadString(root, key, name);
    if (Common::IsInteger(Utf16(text))) (form.*set)(Common::IntegerValue(Utf16(text)));
}

}  // namespace

void RegWriteString(HKEY root, const QString& key, const QString& name, const QString& value) {
    try {
        TRegTool registry;
        registry.SetRootKey(root);
        if (registry.OpenKey(key, true)) {
            registry.WriteString(name, value);
            registry.CloseKey();
        }
    } catch (const std::exception&) {
        // Registry problems are not the user's business; the value is simply not written.
    }
}

QString RegReadString(HKEY root, const QString& key, const QString& name) {
    QString result;
    try {
        TRegTool registry;
        registry.SetRootKey(root);
        if (registry.OpenKey(key, true)) {
            if (registry.ValueExists(name)) result = registry.ReadString(name);
            registry.CloseKey();
        }
    } catch (const std::exception&) {
        result.clear();  // a value of another kind, or one that cannot be read, reads as empty
    }
    return result;
}

void SaveFormPlacement(TForm& form, HKEY root, const QString& key) {
    try {
        TRegTool registry;
        registry.SetRootKey(root);
        if (!registry.OpenKey(key, true)) return;  // nothing written, the form not consulted
        RegWriteString(root, key, kWindowState, kStateTexts[form.WindowState()]);
        RegWriteString(root, key, kWindowTop, QString::number(form.Top()));
        RegWriteString(root, key, kWindowLeft, QString::number(form.Left()));
        RegWriteString(root, key, kWindowWidth, QString::number(form.Width()));
        RegWriteString(root, key, kWindowHeight, QString::number(form.Height()));
        registry.CloseKey();
    } catch (const std::exception&) {
    }
}

void SaveFormPlacement(TForm& form, const QString& key) {
    SaveFormPlacement(form, HKEY_CURRENT_USER, key);
}

void LoadFormPlacement(TForm& form, HKEY root, const QString& key) {
    const QString state = RegReadString(root, key, kWindowState);
    // Locale-aware, case-sensitive comparison; the first entry that compares equal wins.
    for (std::size_t i = 0; i < kStateTexts.size(); ++i) {
        if (QString::localeAwareCompare(state, kStateTexts[i]) == 0) {
            form.SetWindowState(static_cast<TForm::TWindowState>(i));
            break;
        }
    }
    // The bounds belong to a normal window only, and only the exact text says so.
    if (state != kStateTexts[TForm::wsNormal]) return;
    RestoreBound(form, root, key, kWindowTop, &TForm::SetTop);
    RestoreBound(form, root, key, kWindowLeft, &TForm::SetLeft);
    RestoreBound(form, root, key, kWindowWidth, &TForm::SetWidth);
    RestoreBound(form, root, key, kWindowHeight, &TForm::SetHeight);
}

void LoadFormPlacement(TForm& form, const QString& key) {
    LoadFormPlacement(form, HKEY_CURRENT_USER, key);
}

}  // namespace RegTools
