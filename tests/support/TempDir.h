#pragma once
#include <QString>

namespace wg::test {

// A fresh empty folder under the system's temporary folder, ending with '/'.
QString makeTempDir(const QString& tag);
void removeTempDir(const QString& path);

} // namespace wg::test
