# The folders of src/ from the lowest up; folders on one level neither include nor link each
# other. Sets rank_<folder> for each.
set(tessaly_folder_levels
  "core" "data" "platform" "widgets" "office" "common" "basicdata" "equipment"
  "records;reminders" "tools" "standards;certificates;documents" "reports" "config" "admin" "app")
set(_rank 0)
foreach(_level ${tessaly_folder_levels})
  foreach(_folder ${_level})
    set(rank_${_folder} ${_rank})
  endforeach()
  math(EXPR _rank "${_rank} + 1")
endforeach()
