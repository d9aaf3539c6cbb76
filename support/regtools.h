#pragma once
// Unit RegTools: string values in the registry and a form's placement stored under a key.
// Every routine absorbs the failures of its own registry work: registry problems never
// reach the user.
#include <QString>

#include "platform/registry/registry.h"
#include "platform/vcl/form.h"

// The registry object of this unit; it adds nothing to the platform's class.
class TRegTool : public TRegistry {};

namespace RegTools {

// Writes `value` as the string value `name` under `key`; never raises, reports nothing.
void RegWriteString(HKEY root, const QString& key, const QString& name, const QString& value);

// The text of the string value `name` under `key` (the key is created when missing), or
// empty text when it cannot be had; never raises.
QString RegReadString(HKEY root, const QString& key, const QString& name);

// Stores the form's window state and outer bounds as five string values; never raises.
void SaveFormPlacement(TForm& form, HKEY root, const QString& key);
void SaveFormPlacement(TForm& form, const QString& key);

// Restores the window state and, when the stored state is exactly "Normal", the bounds.
void LoadFormPlacement(TForm& form, HKEY root, const QString& key);
void LoadFormPlacement(TForm& form, const QString& key);

}  // namespace RegTools
