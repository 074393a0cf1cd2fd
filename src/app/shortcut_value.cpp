/*
 * Converts between Qt keys and stored shortcut values by way of virtual-key codes. Letters, digits
 * and function keys are computed as offsets in contiguous ranges, and the others come from one
 * table searched in both directions. A result of 0 means no key and is passed on, so an unknown
 * key never yields a bare modifier.
 */
#include "app/shortcut_value.h"

namespace kelpo {

namespace {

// One row serves both directions, so a key added to the table converts both ways.
struct KeyPair {
    int vk;
    int qt;
};

// Keys whose codes are not simply letters, digits or function keys.
constexpr KeyPair kNamed[] = {
    {8, Qt::Key_Backspace}, {9, Qt::Key_Tab},     {13, Qt::Key_Return},   {27, Qt::Key_Escape},
    {32, Qt::Key_Space},    {33, Qt::Key_PageUp}, {34, Qt::Key_PageDown}, {35, Qt::Key_End},
    {36, Qt::Key_Home},     {37, Qt::Key_Left},   {38, Qt::Key_Up},       {39, Qt::Key_Right},
    {40, Qt::Key_Down},     {45, Qt::Key_Insert}, {46, Qt::Key_Delete},
};

}  // namespace

int virtual_key_of(int qt_key) {
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return 'A' + (qt_key - Qt::Key_A);
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return '0' + (qt_key - Qt::Key_0);
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return 112 + (qt_key - Qt::Key_F1);
    // Keypad Enter shares 13 with Return. It is kept out of the table, so 13 converts back to
    // Return.
    if (qt_key == Qt::Key_Enter) return 13;
    for (const auto& k : kNamed)
        if (k.qt == qt_key) return k.vk;
    return 0;
}

int qt_key_of(int vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= 112 && vk <= 135) return Qt::Key_F1 + (vk - 112);
    for (const auto& k : kNamed)
        if (k.vk == vk) return k.qt;
    return 0;
}

int shortcut_value(int qt_key, Qt::KeyboardModifiers modifiers) {
    const int vk = virtual_key_of(qt_key);
    if (vk == 0) return 0;
    int value = vk;
    // Codes stay below 256, so adding sets separate bits: Ctrl+Shift+Delete is 46 + 8192 + 16384 =
    // 24622.
    if (modifiers & Qt::ShiftModifier) value += kShiftValue;
    if (modifiers & Qt::ControlModifier) value += kCtrlValue;
    if (modifiers & Qt::AltModifier) value += kAltValue;
    return value;
}

QKeySequence key_sequence_of(int value) {
    // The low byte is the key: 24622 & 0xFF gives 46, Delete.
    const int key = qt_key_of(value & 0xFF);
    if (key == 0) return {};
    int combined = key;
    if (value & kShiftValue) combined |= Qt::SHIFT;
    if (value & kCtrlValue) combined |= Qt::CTRL;
    if (value & kAltValue) combined |= Qt::ALT;
    return QKeySequence(combined);
}

}  // namespace kelpo
