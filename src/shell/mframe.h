#pragma once

#include <QMainWindow>

// The program's one main window. This first cut is the empty frame with the product caption and the
// network state in its status bar; menus, panes and the connection arrive with the main-window code.
class TMFrame final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMFrame)

public:
    explicit TMFrame(QWidget *parent = nullptr);
    ~TMFrame() override;
};

// The global form variable of the main window; null before it is created and after it is gone.
extern TMFrame *MFrame;
