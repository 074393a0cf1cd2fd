#pragma once
// Shortcut values: a 16-bit number with the virtual-key code in its low byte plus 8192 for
// Shift, 16384 for Ctrl and 32768 for Alt (Ctrl+F is 16454, F3 is 114). Menus and the
// search component store their keys this way.

#include <QKeySequence>
#include <Qt>

namespace kelpo {

inline constexpr int kShiftValue = 8192;
inline constexpr int kCtrlValue = 16384;
inline constexpr int kAltValue = 32768;

// The virtual-key code of a Qt key, 0 when it has none.
int virtual_key_of(int qt_key);
// The Qt key of a virtual-key code, 0 when there is none.
int qt_key_of(int vk);

// The shortcut value of a key with modifiers (keypad and meta ignored); 0 for no key.
int shortcut_value(int qt_key, Qt::KeyboardModifiers modifiers);
// The key sequence of a shortcut value; empty for 0 or an unknown key.
QKeySequence key_sequence_of(int value);

}  // namespace kelpo
