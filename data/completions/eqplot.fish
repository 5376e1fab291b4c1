# fish completion for eqplot.
complete -c eqplot -l screen -x -a 'kitty sixel window blocks' -d 'how the picture is shown'
complete -c eqplot -l file -r -F -d 'the store instead of eqns.dat'
complete -c eqplot -s h -l help -d 'print the usage'
complete -c eqplot -l version -d 'print the version'
