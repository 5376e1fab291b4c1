# fish completion for eqtool: the commands, the global options and each
# command's own options.
set -l cmds list add remove clear eval test explain render
complete -c eqtool -f
complete -c eqtool -n "not __fish_seen_subcommand_from $cmds" -a list -d 'print the stored equations'
complete -c eqtool -n "not __fish_seen_subcommand_from $cmds" -a add -d 'store an equation'
complete -c eqtool -n "not __fish_seen_subcommand_from $cmds" -a remove -d 'remove the Nth equation'
complete -c eqtool -n "not __fish_seen_subcommand_from $cmds" -a clear -d 'remove all equations'
complete -c eqtool -n "not __fish_seen_subcommand_from $cmds" -a eval -d 'value of one side'
complete -c eqtool -n "not __fish_seen_subcommand_from $cmds" -a test -d '1 if the equation holds'
complete -c eqtool -n "not __fish_seen_subcommand_from $cmds" -a explain -d 'how the equation is read'
complete -c eqtool -n "not __fish_seen_subcommand_from $cmds" -a render -d 'draw the figure view'
complete -c eqtool -l file -r -F -d 'the store'
complete -c eqtool -l wait -d 'wait for the lock'
complete -c eqtool -s h -l help -d 'print the usage'
complete -c eqtool -l version -d 'print the version'
complete -c eqtool -n '__fish_seen_subcommand_from list' -l names -d 'colours by name'
complete -c eqtool -n '__fish_seen_subcommand_from list' -l json -d 'a JSON array'
complete -c eqtool -n '__fish_seen_subcommand_from add' -a 'Black Blue Green Cyan Red Magenta Brown LtGray DkGray LtBlue LtGreen LtCyan LtRed LtMagenta Yellow White'
complete -c eqtool -n '__fish_seen_subcommand_from render' -l camera -x -d 'the camera window SX,SY,EX,EY'
complete -c eqtool -n '__fish_seen_subcommand_from render' -l format -x -a 'png ppm svg' -d 'the picture format'
complete -c eqtool -n '__fish_seen_subcommand_from render' -s o -r -F -d 'the picture'
