#pragma once
// The news of the update service, shown once a day at start-up and at
// shut-down: its short video while it has been played fewer than four
// times, else its pictures in the picture pop-up.
#include <QString>

class TfrmImageView;

// "Startup" for the start-up and shut-down news.
void ShowNews(const QString& name);
// The picture pop-up the news uses (made on first use).
TfrmImageView* NewsImageView();
