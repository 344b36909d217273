#pragma once

#include <functional>
#include <string>

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class TTradeEngine;

// The query page ("F6 查询"): funds, settlement, position details, history trades, statistics,
// money history, each sent with "查询"; and the password change on the "修改密码" tab. The three
// password edits are emptied after every request.
class TQueryPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQueryPage)

public:
    explicit TQueryPage(QWidget* parent);
    void SetEngine(TTradeEngine* engine) { m_engine = engine; }

    void XPTabControl2Change();
    void XPRadioButton6Click();
    void XPButton27Click();
    void XPButton25Click();
    void ShowResult(const std::string& textUtf8);
    void Hint(const std::string& textUtf8, bool red);
    // Whether the futures market trades now (history queries are refused then).
    void SetMarketOpen(std::function<bool()> open) { m_marketOpen = std::move(open); }

    QTabBar* XPTabControl2;
    QWidget* Panel17;
    QWidget* Panel15;
    QLabel* Label6;
    QLineEdit* XPEdit3;
    QLabel* Label16;
    QLineEdit* XPEdit11;
    QRadioButton* XPRadioButton6;
    QRadioButton* XPRadioButton7;
    QPushButton* XPButton27;
    QLabel* Label22;
    QPlainTextEdit* XPMemo3;
    QComboBox* XPComboBox2;
    QLineEdit* XPEdit8;
    QLineEdit* XPEdit9;
    QLineEdit* XPEdit10;
    QPushButton* XPButton25;

private:
    std::string DaysBefore(int days) const;

    TTradeEngine* m_engine = nullptr;
    std::function<bool()> m_marketOpen;
};
