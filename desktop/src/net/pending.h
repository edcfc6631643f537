#pragma once
// The update found by the last check that found one. The check replaces it;
// the installation takes it out. The mutex is held only for that exchange.

#include <mutex>
#include <optional>

#include "net/update_record.h"

namespace vorn::net {

class Pending {
public:
    // Puts `record` in, replacing any record already there.
    void put(UpdateRecord record) {
        std::lock_guard lock(mutex_);
        record_ = std::move(record);
    }
    // Takes the record out, leaving Pending empty.
    std::optional<UpdateRecord> take() {
        std::lock_guard lock(mutex_);
        std::optional<UpdateRecord> taken = std::move(record_);
        record_.reset();
        return taken;
    }

    bool empty() const {
        std::lock_guard lock(mutex_);
        return !record_.has_value();
    }

private:
    mutable std::mutex mutex_;
    std::optional<UpdateRecord> record_;
};

}  // namespace vorn::net
