// Each family of core operations adds its command types by importing its file here.
import './range-commands';
