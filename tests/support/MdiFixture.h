#pragma once
// A shown MDI area for the windows ShowMDIChild opens, as the main window gives them one. On
// leaving, every window still in it is freed without its close questions and the deferred
// deletes run, so the next test starts with none.
#include "common/Base_Frm.h"
#include "common/Sys_Functions.h"
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSize>

struct ShownMdiArea {
    QMdiArea area;
    explicit ShownMdiArea(QSize size = QSize(1280, 900))
    {
        SetMdiArea(&area);
        area.resize(size);
        area.show();
    }
    ~ShownMdiArea()
    {
        for (QMdiSubWindow *s : area.subWindowList())
            MdiChild::free(s->widget());
        SetMdiArea(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ShownMdiArea(const ShownMdiArea &) = delete;
    ShownMdiArea &operator=(const ShownMdiArea &) = delete;
};
