#pragma once
// The designer window's large images: the pictures of its actions by image
// index. Only a few indexes carry a fixed meaning (43/44 a toggle off/on,
// 42/59 locked/unlocked, 94-101 slashed zero and the underline marks); the
// others are the window's own, one per action, drawn from the action's kind
// so that a ribbon button shows what it does.
#include <QIcon>
#include <QString>

namespace workshop {

constexpr int imgToggleOff = 43, imgToggleOn = 44, imgLocked = 42, imgUnlocked = 59;
constexpr int imgSlashZero = 94, imgUnderline6 = 96, imgUnderline8 = 98, imgUnderline9 = 100;
// The first index of the pictures drawn for an action by its name.
constexpr int imgActionBase = 200;

// The picture for an image index; name: the action whose own picture
// (imgActionBase and above) is asked for.
QIcon WorkshopImage(int imageIndex, const QString& name = QString());

} // namespace workshop
