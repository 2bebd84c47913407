#pragma once

class TTaiZhang_BiaoZhunManage_Form;

// The standards register's 导入: the file dialog, the progress with 取消 and the messages; the work
// itself is StandardImport's. Needs privilege 60101 and a category below the root, read again
// when pressed; a pending edit of the register is posted (with its checks) first. The imported
// standards show at the list's end until it is next read.
void ImportStandardsFromExcel(TTaiZhang_BiaoZhunManage_Form *window);
