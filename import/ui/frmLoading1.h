#pragma once
// The please-wait window of the CSV import: a title, a progress message the
// caller updates while it works, and a spinning activity indicator. It takes
// no input; the caller frees it when the work ends (also on an error).
#include "foundation/ui/BaseForm.h"

class QLabel;
class QTimer;

// Ring of sectors, one lit more each frame.
class TActivityIndicator : public QWidget {
public:
    explicit TActivityIndicator(QWidget* parent = nullptr);
    void Start();
    void Stop();
    bool Animating() const;
    int Frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QTimer* m_timer;
    int m_frame = 0;
};

class TfrmLoading : public TBaseForm {
public:
    explicit TfrmLoading(QWidget* AOwner = nullptr);
    // Creates, shows without modality, brings to the front and lets the
    // pending events run, so the window is on screen before work starts.
    static TfrmLoading* ShowLoading(QWidget* AOwner, const QString& aCaption, const QString& aTitle,
                                    const QString& aMessage);

    QString LoadingMsg() const;
    // Shows the text at once (pending events run).
    void SetLoadingMsg(const QString& v);
    QLabel* lblTitle;
    QLabel* lblMessage;
    TActivityIndicator* activityInd;

protected:
    void showEvent(QShowEvent* e) override;
};
