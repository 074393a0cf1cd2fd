#include "app/command_texts.h"

namespace kelpo {

QString toggle_glyph(ReshapeMark mark) {
    switch (mark) {
        case ReshapeMark::turned_vertical: return QStringLiteral("→");
        case ReshapeMark::turned_horizontal: return QStringLiteral("↓");
        case ReshapeMark::lines_added: return QStringLiteral("◎");
        case ReshapeMark::lines_removed: return QStringLiteral("○");
        case ReshapeMark::columns_added: return QStringLiteral("◆");
        case ReshapeMark::spaces_removed: return QStringLiteral("◇");
        case ReshapeMark::none: break;
    }
    return {};
}

const PasswordTexts& password_texts(bool unscramble) {
    static const PasswordTexts scramble{
        QStringLiteral("设定加密密码"),
        QStringLiteral("密码必须为数字,请牢记密码，否则文章无法复原.    (建议设密码前先存盘)"),
        QStringLiteral("加入标记符")};
    static const PasswordTexts unscramble_texts{
        QStringLiteral("输入加密密码"), QStringLiteral("请输入解压密码,请确保密码正确，否则文章无法复原。"),
        QStringLiteral("检验标记符")};
    return unscramble ? unscramble_texts : scramble;
}

QString unmarked_rows_message(const std::vector<RowIndex>& rows) {
    QString text = QStringLiteral("还原出错行：\n");
    for (const RowIndex row : rows)
        text += QString(9, QLatin1Char(' ')) + QString::number(row) + QLatin1Char('\n');
    return text;
}

}  // namespace kelpo
