// The main menu as one table: item, caption, shortcut value, tag, check mark, handler.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <initializer_list>

#include "app/shortcut_value.h"
#include "app/vela_pad.h"

namespace kelpo {

namespace {

struct Handler {
    void (TVela_pad::*plain)() = nullptr;
    void (TVela_pad::*tagged)(int) = nullptr;
    constexpr Handler() = default;
    constexpr Handler(void (TVela_pad::*p)()) : plain(p) {}
    constexpr Handler(void (TVela_pad::*t)(int)) : tagged(t) {}
};

struct Item {
    const char* name;
    const char* caption;  // "-" for a separator
    int shortcut = 0;
    int tag = 0;
    bool checked = false;
    Handler click{};
};

struct Menu {
    const char* name;
    const char* caption;
    std::initializer_list<Item> items;
};

using W = TVela_pad;

const std::initializer_list<Menu> kMainMenu1 = {
    {"m1", "文件 (&F)", {
        {"n_new", "新建 (&N)", 16462, 0, false, &W::n_newClick},
        {"n_open", "打开 (&O)", 16463, 0, false, &W::n_openClick},
        {"n_quitsave", "保存 (&S)", 16467, 0, false, &W::n_quitsaveClick},
        {"n_save", "另存为 (&A)", 0, 0, false, &W::n_saveClick},
        {"N3", "-"},
        {"n_print", "打印 (&P)", 16464, 0, false, &W::n_printClick},
        {"MenuItem6", "-"},
        {"n_exit", "退出(&X)", 0, 0, false, &W::n_exitClick},
    }},
    {"N_edit", "编辑 (&E)", {
        {"N_undo", "撤销 (&U)", 16474, 0, false, &W::N_undoClick},
        {"N2", "-"},
        {"N_cut", "剪切 (&T)", 16472, 0, false, &W::N_cutClick},
        {"N_copy", "复制 (&C)", 16451, 0, false, &W::N_copyClick},
        {"N_paste", "粘贴 (&P)", 16470, 0, false, &W::N_pasteClick},
        {"N_delect", "删除 (&L)", 46, 0, false, &W::N_delectClick},
        {"N8", "-"},
        {"N_search", "查找 (&F)", 16454, 0, false, &W::N_searchClick},
        {"N_next", "查找下一个(&N)", 114, 0, false, &W::N_nextClick},
        {"N_replace", "替换 (&R)", 16456, 0, false, &W::N_replaceClick},
        {"N_turnto", "转到(&G)", 16455, 0, false, &W::N_turntoClick},
        {"N12", "-"},
        {"N_selectall", "全选 (&A)", 16449, 0, false, &W::N_selectallClick},
    }},
    {"m2", "格式 (&0)", {
        {"word_wrap", "自动换行(&W)", 0, 0, true, &W::word_wrapClick},
        {"N1", "字体 (&F)", 0, 0, false, &W::N1Click},
    }},
    {"n_total_txt", "特别处理 (&X)", {
        {"n_h2v_txt", "横读变竖读 ", 0, 0, false, &W::n_h2v_txtClick},
        {"n_v2h_txt", "竖读变横读", 0, 0, false, &W::n_v2h_txtClick},
        {"n_mirr_txt", "左右置换 ", 0, 0, false, &W::n_mirr_txtClick},
        {"N16", "-"},
        {"n_add_empty_line", "加空行", 0, 0, false, &W::n_add_empty_lineClick},
        {"n_add_empty_list", "加空列", 0, 0, false, &W::n_add_empty_listClick},
        {"n_dec_empty_line", "去空行", 0, 0, false, &W::n_dec_empty_lineClick},
        {"n_dec_empty_space", "去空格", 0, 0, false, &W::n_dec_empty_spaceClick},
        {"N22", "-"},
        {"n_undo_txt", "恢复特别处理", 0, 0, false, &W::n_undo_txtClick},
    }},
    {"N4", "文本加密(&m)", {
        {"N_break_list", "列序加密", 0, 1, false, &W::N_break_Click},
        {"N_break_array", "行序加密", 0, 2, false, &W::N_break_Click},
        {"N5", "-"},
        {"N_unbreak_list", "列序解密", 0, 3, false, &W::N_unbreak_Click},
        {"N_unbreak_array", "行序解密", 0, 4, false, &W::N_unbreak_Click},
    }},
    {"m5", "关于 (&H)", {
        {"n_homepage", "访问主页", 113, 0, false, &W::n_homepageClick},
        {"n_my_email", "给我Email", 122, 0, false, &W::n_my_emailClick},
        {"MenuItem33", "-"},
        {"n_about", "(&A) 关于", 112, 0, false, &W::n_aboutClick},
        {"n_update", "关于加密解密", 0, 0, false, &W::n_updateClick},
    }},
};

}  // namespace

void TVela_pad::build_menu() {
    QMenuBar* MainMenu1 = menuBar();
    QList<QKeySequence> keys;
    for (const Menu& m : kMainMenu1) {
        QMenu* menu = MainMenu1->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString::fromUtf8(m.name));
        menu->menuAction()->setObjectName(QString::fromUtf8(m.name));
        m_items[QString::fromUtf8(m.name)] = menu->menuAction();
        for (const Item& it : m.items) {
            QAction* action = QString::fromUtf8(it.caption) == QLatin1String("-")
                                  ? menu->addSeparator()
                                  : menu->addAction(QString::fromUtf8(it.caption));
            action->setObjectName(QString::fromUtf8(it.name));
            m_items[QString::fromUtf8(it.name)] = action;
            if (action->isSeparator()) continue;
            action->setData(it.tag);
            if (it.shortcut) {
                action->setShortcut(key_sequence_of(it.shortcut));
                keys.append(action->shortcut());
            }
            if (it.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            const Handler h = it.click;
            connect(action, &QAction::triggered, this, [this, h, action] {
                guarded([&] {
                    if (h.plain) (this->*h.plain)();
                    else if (h.tagged) (this->*h.tagged)(action->data().toInt());
                });
            });
        }
    }
    m_editor.set_menu_keys(keys);
}

}  // namespace kelpo
