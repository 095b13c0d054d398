/*
 * Holds the pool's offices under one memory limit. update and claim change the member list under
 * the mutex on the program's thread. run, on a thread started only for a nonzero limit, wakes each
 * kMemoryInterval, reads each live office's resident memory with the lock released, stores the
 * total, then relocks and ends the offices OfficeGiveWay::forMemory picks. The destructor sets
 * stopping_ and wakes the thread, joining it before the members and readers go.
 */
#include "platform/office/office_pool_memory.h"

#include "platform/office/office_connection.h"
#include "platform/office/office_memory.h"
#include "platform/office/office_tunables.h"

#include <QFileInfo>

namespace slidevane {

OfficePoolMemory::OfficePoolMemory(std::uint64_t limit) : limit_(limit) {
    if (limit_ > 0) thread_ = std::thread([this] { run(); });
}

OfficePoolMemory::~OfficePoolMemory() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void OfficePoolMemory::update(std::vector<Member> members) {
    std::lock_guard lock(mutex_);
    members_ = std::move(members);
}

void OfficePoolMemory::claim(const OfficeConnection* office) {
    std::lock_guard lock(mutex_);
    for (Member& member : members_) {
        // Every member on that office becomes Job, so forMemory does not pick it; an office not in
        // the list changes nothing.
        if (member.office.lock().get() == office) member.role = Role::Job;
    }
}

void OfficePoolMemory::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Returns early when woken by the destructor; stopping_ is checked right after.
        wake_.wait_for(lock, kMemoryInterval);
        if (stopping_) break;
        std::vector<std::shared_ptr<OfficeConnection>> offices;
        for (const Member& member : members_) {
            if (std::shared_ptr<OfficeConnection> office = member.office.lock())
                offices.push_back(std::move(office));
        }
        // Reading /proc takes a moment; the pool goes on meanwhile.
        lock.unlock();
        // Readers of offices whose connection has gone are dropped, so replaced offices do not
        // pile up in the map.
        std::erase_if(readers_, [](const auto& reader) { return reader.second.first.expired(); });
        std::map<const OfficeConnection*, std::uint64_t> resident;
        std::uint64_t total = 0;
        for (const std::shared_ptr<OfficeConnection>& office : offices) {
            const auto pid = static_cast<pid_t>(office->processId());
            auto& reader = readers_[office.get()];
            // A fresh reader when there is none, or when the office now has a new process
            // (measured 4100, now 4200); pid 0 keeps the old one.
            if (!reader.second ||
                (pid != 0 && reader.second->measured() != 0 && reader.second->measured() != pid)) {
                reader.first = office;
                reader.second = std::make_unique<OfficeMemory>(
                    pid, QFileInfo(office->options().program).fileName().toStdString());
            }
            // An office without a process, or whose reading fails, counts as 0 bytes.
            const std::uint64_t bytes = pid == 0 ? 0 : reader.second->resident().value_or(0);
            resident[office.get()] = bytes;
            total += bytes;
        }
        resident_ = total;
        lock.lock();
        // Roles may have changed while the memory was read: the job's offices as they are now.
        std::vector<OfficeGiveWay::Office> measured;
        for (std::size_t i = 0; i < members_.size(); ++i) {
            const std::shared_ptr<OfficeConnection> office = members_[i].office.lock();
            if (!office) continue;
            const auto found = resident.find(office.get());
            measured.push_back({i, found == resident.end() ? 0 : found->second, members_[i].role,
                                members_[i].firstDeck});
        }
        // The indices are positions in members_ as built above under this same lock, so they still
        // name the same members.
        for (const std::size_t i : OfficeGiveWay::forMemory(std::move(measured), limit_)) {
            // Under the lock, so that an office the job claims meanwhile stays.
            const std::shared_ptr<OfficeConnection> office = members_[i].office.lock();
            if (office && office->isAlive()) office->giveWay();
        }
    }
}

}  // namespace slidevane
