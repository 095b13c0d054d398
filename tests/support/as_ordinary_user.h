#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

namespace slidevane::testing {

// Runs `work` in a forked child that has given up root for the user and group "nobody" (65534),
// so that permissions stop it as they stop an ordinary user, and returns what `work` returned.
// None when this process is not root (no other user to become) or the child failed.
std::optional<QByteArray> RunAsOrdinaryUser(const std::function<QByteArray()>& work);

// Makes `path` and everything below it readable (and folders enterable) by every user, as
// files an ordinary user is meant to reach; the folders above it must let others through.
void OpenToEveryone(const QByteArray& path);

}  // namespace slidevane::testing
