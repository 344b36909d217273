#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;

// "大单提取": the big-order threshold of a chart view, the smallest trade volume its trade list
// still shows (0 .. 32767).
class TBigAmount final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TBigAmount)

public:
    static constexpr int kMaxThreshold = 32767;

    explicit TBigAmount(QWidget* owner);
    void SetThreshold(int value);
    int Threshold() const;
    // Asks for a new threshold starting at current; the old one when the dialog is not confirmed.
    static int Ask(QWidget* owner, int current);

    QSpinBox* UpDown1 = nullptr;
    QPushButton* Button1 = nullptr;
};
