#include "equipment/EquipmentBulkActions.h"
#include "common/BulkProgress.h"
#include "common/CategoryPane.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/TreeUtils.h"
#include "data/DataSet.h"
#include "data/ListRecordLink.h"
#include "equipment/InstrumentBatchDelete.h"
#include "equipment/InstrumentImport.h"
#include "equipment/Unit_EquipmentCurtain_Frm.h"
#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <memory>

namespace {

constexpr int EditPrivilege = 202;

// The list read again, its current row kept where it still is, and the details with it.
void reopenList(TForm_EquipmentCurtain *w)
{
    DataSet *list = w->ADOD_EquipmentCurtain();
    if (list->isOpen())
        list->refresh();
    w->RefreshEquipmentDetails();
}

}

void ImportEquipmentFromExcel(TForm_EquipmentCurtain *w)
{
    if (!HasPrivilege(EditPrivilege))
        return;
    w->PostDetailsAndPicture();
    const QString path = SheetImport::chooseWorkbook(QStringLiteral("导入仪器设备"));
    if (path.isEmpty())
        return;

    InstrumentImport::Options o;
    o.categoryId = NodeData(w->categoryPane()->currentNode()).Id;
    o.account = CurrentZhangHao();
    BulkProgress progress(w, QStringLiteral("正在导入数据……"), QStringLiteral("ImportProgress"));
    o.progress = [&progress](int done, int total) { return progress(done, total); };
    w->setImportRunning(true);
    QPointer<TForm_EquipmentCurtain> alive(w);
    const auto clear = qScopeGuard([alive] {
        if (alive)
            alive->setImportRunning(false);
    });
    const SheetImport::Outcome r = InstrumentImport::run(path, o);
    if (!alive)
        return;

    if (r.stored > 0)
        reopenList(w);
    TellImportEnd(r);
}

void BatchDeleteEquipment(TForm_EquipmentCurtain *w)
{
    DataSet *list = w->ADOD_EquipmentCurtain();
    if (!HasPrivilege(EditPrivilege) || !list->isOpen() || list->isEmpty())
        return;
    w->PostDetailsAndPicture();
    if (!ConfirmBox(QStringLiteral("数据删除后不可恢复！") + QChar(13) + QStringLiteral("确定要批量删除所有的记录吗?")))
        return;
    // What the list shows, read first: the category and all below it, in the list's order.
    const QList<int> keys = InstrumentBatchDelete::listedKeys(w->listedCatalogIds(), list->orderBy());

    InstrumentBatchDelete::Options o;
    BulkProgress progress(w, QStringLiteral("正在删除数据……"), QStringLiteral("BatchDeleteProgress"));
    o.progress = [&progress](int done, int total) { return progress(done, total); };
    QPointer<TForm_EquipmentCurtain> alive(w);
    const InstrumentBatchDelete::Outcome r = InstrumentBatchDelete::run(keys, o);
    if (!alive)
        return;
    // Whatever was typed into a deleted row goes with it; the list shows what is left.
    w->link()->cancel();
    reopenList(w);
    using End = InstrumentBatchDelete::Outcome::End;
    switch (r.end) {
    case End::Failed:
        WriteDailyLogQuietly(r.error);
        ShowMessageForm(1, QStringLiteral("删除出错!"));
        break;
    case End::Cancelled:
        ShowMessageForm(1, QStringLiteral("批量删除已取消，已删除 %1 条记录。").arg(r.deleted));
        break;
    case End::Finished:
        ShowMessageForm(1, QStringLiteral("成功删除所有数据。"));
        break;
    }
}
