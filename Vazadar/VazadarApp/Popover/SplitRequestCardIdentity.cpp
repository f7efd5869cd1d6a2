#include "Vazadar/VazadarApp/Popover/SplitRequestCardIdentity.hpp"

namespace vazadar {

SplitRequestCardIdentity::SplitRequestCardIdentity(std::string uid, const std::optional<SplitRequestContent>& content)
    : uid(std::move(uid)) {
    if (!content) return;
    body = content->body;
    tag = content->tag;
    tail = content->tail;
    detail = content->meta;
    hint = content->hint;
}

}  // namespace vazadar
