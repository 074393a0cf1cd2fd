/*
 * Pairs a new widget with an adapter built over it. The result owns only the adapter, so the
 * caller must give the widget an owner.
 */
#include "app/create_editor.h"

#include "app/plain_text_editor_adapter.h"
#include "app/source_memo.h"
#include "editor/document_editor_adapter.h"
#include "editor/source_memo_view.h"

namespace kelpo {

EditorParts create_editor(EditorKind kind) {
    if (kind == EditorKind::View) {
        auto* view = new SourceMemoView;
        return {view, std::make_unique<DocumentEditorAdapter>(*view)};
    }
    auto* memo = new SourceMemo;
    return {memo, std::make_unique<PlainTextEditorAdapter>(*memo)};
}

}  // namespace kelpo
