#pragma once

class TForm_EquipmentCurtain;

// The instrument register's 导入 and 批量删除: the file dialog, the question, the progress with
// 取消 and the messages. The work itself is InstrumentImport's and InstrumentBatchDelete's.
// Both need privilege 202, read again when pressed; a pending edit of the register is posted
// (with its checks) first.

// 导入: a workbook (.xlsx or .xls) from the folder Excel into the selected category.
void ImportEquipmentFromExcel(TForm_EquipmentCurtain *window);
// 批量删除: every instrument of the list with all its records.
void BatchDeleteEquipment(TForm_EquipmentCurtain *window);
