#ifndef PLATFORM_TOBJECT_H
#define PLATFORM_TOBJECT_H

#include <functional>

// Root of every layer class: handlers receive their sender as a TObject.
class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

#endif
