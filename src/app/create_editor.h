#pragma once
// The window's editor widget and the adapter over it, of the kind the settings choose.

#include <memory>

#include "app/settings.h"
#include "editor/editor_adapter.h"

class QAbstractScrollArea;

namespace kelpo {

struct EditorParts {
    QAbstractScrollArea* widget;  // without a parent: the caller places it
    std::unique_ptr<EditorAdapter> adapter;
};

EditorParts create_editor(EditorKind kind);

}  // namespace kelpo
