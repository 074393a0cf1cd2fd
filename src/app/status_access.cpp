/*
 * Names the status bar's items for a screen reader and keeps the caret's place in the bar current.
 * Document changes merely tell the counter where they start; the counting waits for refresh, which
 * runs when the event loop is about to block.
 */
#include "app/status_access.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include "app/status_panels.h"
#include "editor/source_memo_view.h"
#include "app/quick_buttons.h"

namespace kelpo {

namespace {

// The caption of the menu item each command has, without its trailing space.
QString command_name(QuickCommand command) {
    switch (command) {
        case QuickCommand::turn_to_vertical: return QStringLiteral("横读变竖读");
        case QuickCommand::turn_to_horizontal: return QStringLiteral("竖读变横读");
        case QuickCommand::add_empty_lines: return QStringLiteral("加空行");
        case QuickCommand::remove_empty_lines: return QStringLiteral("去空行");
        case QuickCommand::add_empty_columns: return QStringLiteral("加空列");
        case QuickCommand::remove_spaces: return QStringLiteral("去空格");
        case QuickCommand::mirror: return QStringLiteral("左右置换");
        case QuickCommand::restore: return QStringLiteral("恢复特别处理");
        case QuickCommand::none: break;
    }
    return {};
}

// The zones of the quick buttons are 25 pixels wide from x = 1.
constexpr int kZoneWidth = 25;

}  // namespace

QString status_item_name(int item, const ToggleMarks& marks) {
    if (item < kQuickPanelCount)
        return command_name(quick_click(item * kZoneWidth + kZoneWidth / 2, marks).command);
    if (item == kQuickPanelCount) return QStringLiteral("路径");
    return QStringLiteral("编码");
}

QString caret_text(LineColumn at) { return QStringLiteral("行 %1，列 %2").arg(at.line).arg(at.column); }

CaretPanel::CaretPanel(SourceMemoView& view, StatusPanels& bar, QObject* parent)
    : QObject(parent), m_view(&view), m_bar(&bar) {
    // Subscribed before the first refresh, so the counter hears of later changes from the start.
    m_listener = view.document().subscribe([this](const Change& c) { m_counter.changed(c.start); });
    // A thread without an event dispatcher gives null; the place then changes just when refresh is
    // called.
    if (auto* loop = QAbstractEventDispatcher::instance(thread()))
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &CaretPanel::refresh);
    refresh();
}

CaretPanel::~CaretPanel() {
    // The callback holds this, so it must not outlive the panel. If the view went first, the
    // pointer is null and there is nothing to reach.
    if (m_view) m_view->document().unsubscribe(m_listener);
}

void CaretPanel::refresh() {
    if (!m_view || !m_bar) return;
    const Document& doc = m_view->document();
    const std::size_t caret = doc.selection().caret;
    // The loop blocks often, mostly with nothing moved, so this test comes before the count.
    // m_revision starts at the largest value to let the first call through.
    if (doc.revision() == m_revision && caret == m_caret) return;
    m_revision = doc.revision();
    m_caret = caret;
    m_bar->set_position(caret_text(m_counter.at(doc, caret)), QStringLiteral("字节偏移 %1").arg(caret));
}

}  // namespace kelpo
