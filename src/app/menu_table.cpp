// The main menu as one table: object name, caption, shortcut, tag, check mark, handler.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <initializer_list>

#include "app/vela_pad.h"

namespace kelpo {

namespace {

// The scramble items keep the tags automation knows them by in their action's data.
constexpr int kNoTag = 0;
// The four scramble rows of the table use one value each. 0 already means untagged, so a further
// tag would start at 5.
constexpr int kScrambleColumnsTag = 1;
constexpr int kScrambleRowsTag = 2;
constexpr int kUnscrambleColumnsTag = 3;
constexpr int kUnscrambleRowsTag = 4;

// The fields after the caption have defaults, so a separator row can be just {"N3", "-"}. Rows are
// filled by position: a new field belongs at the end, or the existing rows would put their values
// in the wrong fields.
struct Item {
    const char* name;     // the object name tests and automation find the action by
    const char* caption;  // "-" for a separator
    // Empty means no shortcut: build_menu then sets none and adds nothing to the editor's key
    // list.
    QKeySequence shortcut{};
    int tag = kNoTag;
    // true makes the action checkable as well as ticked; a row left at false gets an action that
    // cannot be ticked at all.
    bool checked = false;
    // Needed in each row that is not a separator, because calling an empty std::function throws
    // std::bad_function_call.
    std::function<void(MainWindow&)> handler{};  // a member function; what it returns is not used
};

struct Menu {
    const char* name;
    const char* caption;
    // An initializer_list only refers to its rows and does not own them. The rows here are written
    // inside the static table and live as long as it does; a Menu filled from a local list would
    // be left dangling.
    std::initializer_list<Item> items;
};

using W = MainWindow;

// One item a line, as the menu reads.
// clang-format off
const std::initializer_list<Menu> kMainMenu = {
    {"m1", "文件 (&F)", {
        {"n_new", "新建 (&N)", QKeySequence(Qt::CTRL | Qt::Key_N), kNoTag, false, &W::new_file},
        {"n_open", "打开 (&O)", QKeySequence(Qt::CTRL | Qt::Key_O), kNoTag, false, &W::open},
        {"n_quitsave", "保存 (&S)", QKeySequence(Qt::CTRL | Qt::Key_S), kNoTag, false, &W::save},
        {"n_save", "另存为 (&A)", {}, kNoTag, false, &W::save_as},
        {"N3", "-"},
        {"n_print", "打印 (&P)", QKeySequence(Qt::CTRL | Qt::Key_P), kNoTag, false, &W::print},
        {"MenuItem6", "-"},
        {"n_exit", "退出(&X)", {}, kNoTag, false, &W::quit},
    }},
    {"N_edit", "编辑 (&E)", {
        {"N_undo", "撤销 (&U)", QKeySequence(Qt::CTRL | Qt::Key_Z), kNoTag, false, &W::undo},
        {"N2", "-"},
        {"N_cut", "剪切 (&T)", QKeySequence(Qt::CTRL | Qt::Key_X), kNoTag, false, &W::cut},
        {"N_copy", "复制 (&C)", QKeySequence(Qt::CTRL | Qt::Key_C), kNoTag, false, &W::copy},
        {"N_paste", "粘贴 (&P)", QKeySequence(Qt::CTRL | Qt::Key_V), kNoTag, false, &W::paste},
        {"N_delect", "删除 (&L)", QKeySequence(Qt::Key_Delete), kNoTag, false, &W::delete_selection},
        {"N8", "-"},
        {"N_search", "查找 (&F)", QKeySequence(Qt::CTRL | Qt::Key_F), kNoTag, false, &W::find},
        {"N_next", "查找下一个(&N)", QKeySequence(Qt::Key_F3), kNoTag, false, &W::find_next},
        {"N_replace", "替换 (&R)", QKeySequence(Qt::CTRL | Qt::Key_H), kNoTag, false, &W::replace},
        {"N_turnto", "转到(&G)", QKeySequence(Qt::CTRL | Qt::Key_G), kNoTag, false, &W::go_to_line},
        {"N12", "-"},
        {"N_selectall", "全选 (&A)", QKeySequence(Qt::CTRL | Qt::Key_A), kNoTag, false, &W::select_all},
    }},
    {"m2", "格式 (&0)", {
        {"word_wrap", "自动换行(&W)", {}, kNoTag, true, &W::toggle_word_wrap},
        {"N1", "字体 (&F)", {}, kNoTag, false, &W::choose_font},
    }},
    {"n_total_txt", "特别处理 (&X)", {
        {"n_h2v_txt", "横读变竖读 ", {}, kNoTag, false, &W::turn_to_vertical},
        {"n_v2h_txt", "竖读变横读", {}, kNoTag, false, &W::turn_to_horizontal},
        {"n_mirr_txt", "左右置换 ", {}, kNoTag, false, &W::mirror_left_right},
        {"N16", "-"},
        {"n_add_empty_line", "加空行", {}, kNoTag, false, &W::add_empty_lines},
        {"n_add_empty_list", "加空列", {}, kNoTag, false, &W::add_empty_columns},
        {"n_dec_empty_line", "去空行", {}, kNoTag, false, &W::remove_empty_lines},
        {"n_dec_empty_space", "去空格", {}, kNoTag, false, &W::remove_spaces},
        {"N22", "-"},
        {"n_undo_txt", "恢复特别处理", {}, kNoTag, false, &W::restore_before_reshape},
    }},
    {"N4", "文本加密(&m)", {
        {"N_break_list", "列序加密", {}, kScrambleColumnsTag, false, &W::scramble_columns},
        {"N_break_array", "行序加密", {}, kScrambleRowsTag, false, &W::scramble_rows},
        {"N5", "-"},
        {"N_unbreak_list", "列序解密", {}, kUnscrambleColumnsTag, false, &W::unscramble_columns},
        {"N_unbreak_array", "行序解密", {}, kUnscrambleRowsTag, false, &W::unscramble_rows},
    }},
    {"m5", "关于 (&H)", {
        {"n_homepage", "访问主页", QKeySequence(Qt::Key_F2), kNoTag, false, &W::visit_home_page},
        {"n_my_email", "给我Email", QKeySequence(Qt::Key_F11), kNoTag, false, &W::write_email},
        {"MenuItem33", "-"},
        {"n_about", "(&A) 关于", QKeySequence(Qt::Key_F1), kNoTag, false, &W::about},
        {"n_update", "关于加密解密", {}, kNoTag, false, &W::show_readme},
    }},
};
// clang-format on

}  // namespace

// Builds the bar in table order, so moving a row moves the item on screen. Menus and items share
// m_items under their object names, which therefore have to be unique over the whole table: a
// repeated name would replace the earlier entry. Calling this twice would add all menus a second
// time.
void MainWindow::build_menu() {
    QMenuBar* bar = menuBar();
    QList<QKeySequence> keys;
    for (const Menu& m : kMainMenu) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString::fromUtf8(m.name));
        // The menu and the action that stands for it in the bar are two objects; both get the
        // name, so a search for either type finds it.
        menu->menuAction()->setObjectName(QString::fromUtf8(m.name));
        m_items[QString::fromUtf8(m.name)] = menu->menuAction();
        for (const Item& it : m.items) {
            // Only a caption of exactly "-" makes a separator. It is an action too, so it still
            // gets its name and its entry in m_items.
            QAction* action = QString::fromUtf8(it.caption) == QLatin1String("-")
                                  ? menu->addSeparator()
                                  : menu->addAction(QString::fromUtf8(it.caption));
            action->setObjectName(QString::fromUtf8(it.name));
            m_items[QString::fromUtf8(it.name)] = action;
            if (action->isSeparator()) continue;
            // N_break_array carries 2 here and n_new carries 0; a separator's data stays an
            // invalid QVariant.
            action->setData(it.tag);
            if (!it.shortcut.isEmpty()) {
                action->setShortcut(it.shortcut);
                keys.append(it.shortcut);
            }
            // The first tick is set before the connection below, and setChecked does not emit
            // triggered, so building the menu never runs toggle_word_wrap.
            if (it.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            // The lambda holds its own copy of the handler and drops the checked flag that
            // triggered sends. With the window as context object, the connection ends when the
            // window is destroyed. Each command runs inside guarded, so a new row gets the same
            // treatment without code of its own.
            connect(action, &QAction::triggered, this,
                    [this, handler = it.handler] { guarded([&] { handler(*this); }); });
        }
    }
    // Handed over once, after the loops, when the list is complete: 17 shortcuts with the table as
    // it stands.
    m_editor.set_menu_keys(keys);
}

}  // namespace kelpo
