#pragma once
#include "common/Base_Frm.h"

class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

// 选择服务器: the network, its DNS-SD browse domains and the hosts announcing services there;
// returns a host name.
class TNet_Form : public TBase_Form {
    Q_OBJECT
public:
    enum Image { NetworkImage = 0, DomainImage = 1, ComputerImage = 2 };
    static constexpr int ImageRole = Qt::UserRole + 1;

    explicit TNet_Form(QWidget *parent = nullptr);
    QString chosen() const { return m_chosen; }

protected:
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void nodeClicked(QTreeWidgetItem *item);
    void nodeDoubleClicked(QTreeWidgetItem *item);
    void list(QTreeWidgetItem *item);   // a network's domains, a domain's hosts
    void choose();
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &text, Image image);
    static int level(const QTreeWidgetItem *item);

    QTreeWidget *m_tree;
    QStatusBar *m_status;
    QPushButton *m_ok;
    bool m_rootAdded = false;
    bool m_listing = false;
    QString m_chosen;
};

// The chosen host name, or the empty text when the browser was cancelled.
QString BrowseNetServer(QWidget *parent);
