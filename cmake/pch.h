// Precompiled header shared by every library and test of the project.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
