#include "ClickQueue.h"

#include "FormWindow.h"

namespace gtkb {

ClickQueue::~ClickQueue() {
    for (auto& [id, click] : posted_) g_source_remove(id);
}

void ClickQueue::Post(const void* From, std::function<void()> Click) {
    if (!window_.TakesInput()) return;
    guint id = g_idle_add_full(G_PRIORITY_DEFAULT, Run, this, nullptr);
    posted_[id] = {From, std::move(Click)};
}

void ClickQueue::Forget(const void* From) {
    for (auto it = posted_.begin(); it != posted_.end();) {
        if (it->second.first != From) {
            ++it;
            continue;
        }
        g_source_remove(it->first);
        it = posted_.erase(it);
    }
}

gboolean ClickQueue::Run(gpointer Self) {
    auto* self = static_cast<ClickQueue*>(Self);
    auto it = self->posted_.find(g_source_get_id(g_main_current_source()));
    if (it == self->posted_.end()) return G_SOURCE_REMOVE;
    std::function<void()> click = std::move(it->second.second);
    self->posted_.erase(it);
    if (self->window_.TakesInput()) click();
    return G_SOURCE_REMOVE;
}

}  // namespace gtkb
